/*
 * Writes recorded input as the text of a headless script, and a machine's settings as command line
 * options. ScriptFor puts the header down as comments, then walks the steps once in order: IsClick
 * looks ahead to fold four steps into one command, and KeyLine finds the spelling of a key.
 * MachineArguments works apart from these and asks PhosphorName whether a colour needs an option.
 */
#include "frontend/common/input_script.h"

#include <optional>

#include "frontend/common/keys.h"

namespace front {
namespace {

std::string_view ButtonName(pc::MouseButton button) {
    switch (button) {
        case pc::MouseButton::kLeft:
            return "left";
        case pc::MouseButton::kRight:
            return "right";
        case pc::MouseButton::kMiddle:
            return "middle";
    }
    return "left";
}

std::string KeyLine(uint16_t word) {
    // A spelling that gives back exactly this word comes first. Failing that, the character in the
    // low byte decides: 4737h, the keypad's 7, becomes `key 7`, which replays as 0837h. A word
    // with neither leaves only a comment, so a replay goes without that key.
    if (const std::optional<std::string> name = ScriptKeyName(word)) return "key " + *name + "\n";
    const char c = static_cast<char>(word & 0xFF);
    const std::optional<uint16_t> same_character = KeyForChar(c);
    // A bare space is left out because ScriptKey does not accept one as a key.
    if (c != ' ' && same_character) {
        return "# the keypad's " + std::string(1, c) + ", given as the main keyboard's\nkey " +
               std::string(1, c) + "\n";
    }
    return "# a key with the BIOS word " + std::to_string(word) + ", which no command gives\n";
}

// A press, a wait, the release of the same button and a wait, from `at`.
bool IsClick(const std::vector<InputStep>& steps, size_t at) {
    using Kind = InputStep::Kind;
    // The length test comes first, so no step past the end is read; a press whose last wait is
    // missing is written step by step.
    return at + 3 < steps.size() && steps[at].kind == Kind::Press &&
           steps[at + 1].kind == Kind::Wait && steps[at + 2].kind == Kind::Release &&
           steps[at + 2].button == steps[at].button && steps[at + 3].kind == Kind::Wait;
}

}  // namespace

std::string ScriptFor(std::string_view header, const std::vector<InputStep>& steps) {
    std::string text;
    size_t start = 0;
    // A line break at the end adds no empty comment, while a blank line inside the header gives a
    // bare "# ".
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        text += "# " + std::string(header.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    for (size_t at = 0; at < steps.size(); ++at) {
        const InputStep& step = steps[at];
        if (IsClick(steps, at)) {
            text += "click " + std::string(ButtonName(step.button)) + "\n";
            // With the loop's own increment this passes all four steps of the click.
            at += 3;
            continue;
        }
        switch (step.kind) {
            case InputStep::Kind::Wait:
                text += "wait\n";
                break;
            case InputStep::Kind::Key:
                text += KeyLine(step.key);
                break;
            case InputStep::Kind::Mouse:
                text += "mouse " + std::to_string(step.x) + " " + std::to_string(step.y) + "\n";
                break;
            case InputStep::Kind::Press:
                text += "press " + std::string(ButtonName(step.button)) + "\n";
                break;
            case InputStep::Kind::Release:
                text += "release " + std::string(ButtonName(step.button)) + "\n";
                break;
        }
    }
    return text;
}

std::string_view PhosphorName(const pc::MachineSettings& settings) {
    // The settings can hold a colour that this adapter does not show; it is then left out.
    if (!pc::GlowsInAPhosphor(settings.adapter)) return "";
    switch (settings.phosphor) {
        case pc::Phosphor::kGreen:
            return "green";
        case pc::Phosphor::kAmber:
            return "amber";
        case pc::Phosphor::kWhite:
            break;
    }
    return "";
}

std::string MachineArguments(const pc::MachineSettings& settings) {
    std::string arguments = "--adapter " + std::string(pc::AdapterProfileName(settings.adapter));
    const std::string_view phosphor = PhosphorName(settings);
    if (!phosphor.empty()) arguments += " --mono-colour " + std::string(phosphor);
    if (!settings.mouse) arguments += " --no-mouse";
    return arguments;
}

}  // namespace front
