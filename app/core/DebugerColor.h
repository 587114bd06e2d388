#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/di/TypeName.h"
#include "platform/engine/Object.h"

// Colours of the labelled log lines, as rich-text colour markup, and the line itself:
// "<color={0}>{1} : {2}</color>" with the colour, the writer and its step or message.
class DebugerColor {
  public:
    static constexpr const char* INITIALIZE = "#99FF00";
    static constexpr const char* DISPOSE = "#FF0066";
    static constexpr const char* EXCEPTION = "#FF3300";
    static constexpr const char* SCENE = "#0066FF";
    static constexpr const char* NORMAL = "#FFCC00";
    static constexpr const char* STREAM = "#00FFCC";
    static constexpr const char* IO = "#FF00CC";

    static std::string Line(std::string_view color, std::string_view writer, std::string_view message);
    // Writes the line as an ordinary information line.
    static void Log(std::string_view color, std::string_view writer, std::string_view message);

    // The writer in its text form: a plain class by its full type name, a scene object or
    // component by its name and type.
    template <class T>
    static std::string TextOf(const T& writer) {
        if constexpr (std::is_base_of_v<platform::engine::Object, T>) {
            return writer.Name() + " (" + platform::di::TypeName(typeid(writer)) + ")";
        } else if constexpr (std::is_polymorphic_v<T>) {
            return platform::di::TypeName(typeid(writer));
        } else {
            return platform::di::TypeName<T>();
        }
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Log(std::string_view color,
                                                                                 const T& writer,
                                                                                 std::string_view message) {
        Log(color, std::string_view(TextOf(writer)), message);
    }
};
