/*
 * Keeps a script's output file open from Start to Stop: Start opens it before it tells the session
 * to mark the beginning, and Stop writes the text the session then builds.
 */
#include "frontend/session/script_recorder.h"

#include <cerrno>

namespace front {

bool ScriptRecorder::Start(Session& session, const std::string& folder, const std::string& gif_path,
                           std::string* message) {
    auto file = std::make_unique<OutputFile>();
    std::string error;
    bool opened = false;
    if (!gif_path.empty()) {
        const size_t dot = gif_path.rfind('.');
        // Without a dot, rfind gives npos and substr keeps the whole name; demo.gif becomes
        // demo.script.
        path_ = gif_path.substr(0, dot) + ".script";
        OutputOptions options;
        options.exclusive = true;
        opened = file->Open(path_, options);
        error = file->error();
    } else {
        opened = OpenStampedFile(folder, "script", *file, &error);
        path_ = file->path();
    }
    if (!opened) {
        *message = "script not started: " + error;
        return false;
    }
    file_ = std::move(file);
    session.StartScript();
    *message = "recording the script " + path_;
    return true;
}

bool ScriptRecorder::Stop(Session& session, std::string_view front_end, std::string* message) {
    if (file_ == nullptr) return true;
    // Moving the file out ends the recording even when the write fails, so a second Stop returns
    // true at once.
    const std::unique_ptr<OutputFile> file = std::move(file_);
    if (file->Write(session.StopScript(front_end)) && file->Commit()) {
        *message = "recorded the script " + path_;
        return true;
    }
    *message = "script not written: " + file->error();
    return false;
}

}  // namespace front
