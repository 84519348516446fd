#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/change.h"
#include "model/session.h"
#include "platform/engine.h"

namespace bw {

class PixelEditor;

// The user's ways of working that belong to the app rather than to a work: the onion skin's
// options and where the precision cursor's crosshair sits from the finger. Kept in a small text
// file in the data folder (settings.txt), read when the scene starts and written again whole
// when one of them changes.
struct AppSettings {
    Session::OnionOptions onion;
    Float2 precisionOffsetDp = Session::Precision{}.offsetDp;
    friend bool operator==(const AppSettings&, const AppSettings&) = default;

    static AppSettings Of(const Session& session);
    // Gives the session these settings; the precision cursor stays as it is, on or off.
    void ApplyTo(Session& session) const;

    // The file's text: a first line naming it, then "key value" lines.
    std::string Write() const;
    // What a file's text says: each known key with a good value taken, the rest left at its
    // default; nothing when the text is no such file.
    static std::optional<AppSettings> Read(const std::string& text);
};

// Reads the settings into the editor's session at the scene's start and keeps them written.
class AppSettingsKeeper : public Component {
public:
    static constexpr const char* kFileName = "settings.txt";
    // Larger than any such file: a bigger one is something else, and left unread.
    static constexpr uint64_t kMostBytes = 4096;

    // Called when the scene starts: takes the file's settings, after the editor's own start.
    void Start() override;

    PixelEditor* editor = nullptr;  // scene input

private:
    void Keep();
    std::string path_;
    AppSettings written_;
    ChangeNotifier::Subscription notices_;
    bool failed_ = false;
};

}  // namespace bw
