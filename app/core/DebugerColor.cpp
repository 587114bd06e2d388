/*
 * Builds coloured rich-text log lines; Log hands what Line builds to the engine's log.
 */
#include "app/core/DebugerColor.h"

#include "platform/engine/Log.h"

// The three parts go in exactly as given, without escaping.
std::string DebugerColor::Line(std::string_view color, std::string_view writer, std::string_view message) {
    std::string line = "<color=";
    line.append(color).append(">").append(writer).append(" : ").append(message).append("</color>");
    return line;
}

void DebugerColor::Log(std::string_view color, std::string_view writer, std::string_view message) {
    platform::engine::Log::Info(Line(color, writer, message));
}
