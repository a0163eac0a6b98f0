// Recording a session as a script into a file, for the window and the terminal alike.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "frontend/common/output_file.h"
#include "frontend/session/session.h"

namespace front {

class ScriptRecorder {
  public:
    // Starts recording `session`'s input into a new file: beside the GIF `gif_path` where one is
    // being recorded (its name with .script), else glyphdemo-YYYYMMDD-HHMMSS.script in `folder`
    // (empty: the current folder). The line for stderr goes into `message`.
    bool Start(Session& session, const std::string& folder, const std::string& gif_path,
               std::string* message);
    // Writes the script (its header names `front_end`); false when it could not be.
    bool Stop(Session& session, std::string_view front_end, std::string* message);
    bool recording() const { return file_ != nullptr; }

  private:
    std::unique_ptr<OutputFile> file_;
    std::string path_;
};

}  // namespace front
