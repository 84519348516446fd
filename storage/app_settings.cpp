/*
 * Turns the session's onion skin options and precision offset into text and back, and keeps a file
 * of them in step with the session. At the start the file is loaded into the session, the result
 * is remembered as the last written state, and only then does the keeper subscribe to changes.
 * From there on a session change leads to a fresh snapshot, and the file is rewritten when that
 * differs from the remembered one.
 */
#include "storage/app_settings.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/services.h"

namespace bw {
namespace {

// Read compares the first line with this exactly and rejects the whole text if it differs.
constexpr const char* kHeader = "brackwen-settings 1";

// The number must fill the text and fit 32 bits: "12" gives 12, while "12px", " 12", "+12" and an
// empty text give nothing.
std::optional<int32_t> Whole(const std::string& s) {
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<bool> Flag(const std::string& s) {
    if (s == "0") return false;
    if (s == "1") return true;
    return std::nullopt;
}

}  // namespace

AppSettings AppSettings::Of(const Session& session) {
    return {session.onionOptions(), session.precision().offsetDp};
}

void AppSettings::ApplyTo(Session& session) const {
    session.SetOnionOptions(onion);
    Session::Precision p = session.precision();
    p.offsetDp = precisionOffsetDp;
    session.SetPrecision(p);
}

std::string AppSettings::Write() const {
    std::ostringstream out;
    // Offsets are rounded because Read takes whole numbers only: 12.6 is written as 13 and comes
    // back as 13.
    out << kHeader << "\n"
        << "onion.previous " << (onion.previous ? 1 : 0) << "\n"
        << "onion.next " << (onion.next ? 1 : 0) << "\n"
        << "onion.frames " << onion.frames << "\n"
        << "onion.opacity " << onion.opacity << "\n"
        << "onion.tinted " << (onion.tinted ? 1 : 0) << "\n"
        << "onion.loop " << (onion.loop ? 1 : 0) << "\n"
        << "precision.offset.x " << static_cast<int32_t>(std::lround(precisionOffsetDp.x)) << "\n"
        << "precision.offset.y " << static_cast<int32_t>(std::lround(precisionOffsetDp.y)) << "\n";
    return out.str();
}

std::optional<AppSettings> AppSettings::Read(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return std::nullopt;
    AppSettings s;
    // The keys may come in any order, and if one is repeated its last good value wins.
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        auto flag = [&](bool& field) {
            if (std::optional<bool> v = Flag(value)) field = *v;
        };
        // A value out of range is dropped, not clamped: onion.frames 0 leaves the field as it was
        // instead of making it 1.
        auto whole = [&](auto& field, int32_t least, int32_t most) {
            if (std::optional<int32_t> v = Whole(value); v && *v >= least && *v <= most)
                field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
        };
        const auto most = static_cast<int32_t>(Session::Precision::kMostOffsetDp);
        if (key == "onion.previous") flag(s.onion.previous);
        if (key == "onion.next") flag(s.onion.next);
        if (key == "onion.frames") whole(s.onion.frames, 1, Session::OnionOptions::kMostFrames);
        if (key == "onion.opacity")
            whole(s.onion.opacity, Session::OnionOptions::kLeastOpacity,
                  Session::OnionOptions::kMostOpacity);
        if (key == "onion.tinted") flag(s.onion.tinted);
        if (key == "onion.loop") flag(s.onion.loop);
        if (key == "precision.offset.x") whole(s.precisionOffsetDp.x, -most, most);
        if (key == "precision.offset.y") whole(s.precisionOffsetDp.y, -most, most);
    }
    return s;
}

void AppSettingsKeeper::Start() {
    const Services& services = Services::Get();
    // Without these there is no subscription either, so later changes are not written.
    if (!editor || !services.files || services.persistentDataPath.empty()) return;
    path_ = services.persistentDataPath + "/" + kFileName;
    // Carried over with the work from an earlier scene, the session has them already.
    if (!editor->adoptedWork() && services.files->FileExists(path_)) {
        Result<Bytes> bytes = services.files->ReadFileAtMost(path_, kMostBytes);
        // Stays empty both when the file cannot be read and when its header does not match.
        std::optional<AppSettings> read;
        if (bytes) read = AppSettings::Read(std::string(bytes->begin(), bytes->end()));
        if (read)
            read->ApplyTo(editor->session());
        else
            Log::Write("The app's settings in " + path_ + " could not be read; the defaults apply");
    }
    // Taken from the session, not from the file, so a file with refused values is not rewritten
    // until a setting changes.
    written_ = AppSettings::Of(editor->session());
    notices_ = editor->session().notices().Subscribe([this](const Change& c) {
        if (c.what == Change::What::Session) Keep();
    });
}

void AppSettingsKeeper::Keep() {
    const AppSettings now = AppSettings::Of(editor->session());
    if (now == written_) return;
    const std::string text = now.Write();
    Status done = Services::Get().files->WriteFile(path_, Bytes(text.begin(), text.end()));
    if (!done) {
        // Said once; tried again with the next change.
        if (!failed_) Log::Write("The app's settings could not be kept: " + done.error().message);
        failed_ = true;
        return;
    }
    failed_ = false;
    // Reached only after a successful write; a failed one keeps the older state here, so the next
    // notice still finds the difference and tries again.
    written_ = now;
}

}  // namespace bw
