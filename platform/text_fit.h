#pragma once

#include <functional>
#include <string>

namespace bw {

class Label;
class TextMeasure;

// The font size in whole pixels that a label is drawn at on its screen, as the renderer rounds.
int LabelPixelSize(const Label& label);
// The width of the label's rectangle in pixels on its screen.
float LabelPixelWidth(const Label& label);

// Shows compose(part) in the label, with `part` (a file name, say) shortened in its middle as
// far as the line needs to fit the label's width: "Could not read my_…_name_001.png". When
// even that cannot fit, the line is cut at its end with "…". A line that fits is shown whole; so
// is every line when no measure is given.
void SetFittedText(Label& label, const std::string& part,
                   const std::function<std::string(const std::string&)>& compose,
                   TextMeasure* measure);
// The same with the measure of the installed services (Services::Get().text).
void SetFittedText(Label& label, const std::string& before, const std::string& part,
                   const std::string& after);
void SetFittedText(Label& label, const std::string& text);

// Shows a line that must be read whole (a notice): at the label's font size where it fits, else
// at the largest smaller size, down to `smallestFontSize` (layout units), where it fits; only
// below that is it cut at its end. Sets the label's font size.
void SetShrunkText(Label& label, const std::string& text, float fontSize, float smallestFontSize,
                   TextMeasure* measure);

}  // namespace bw
