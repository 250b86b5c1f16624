#pragma once
// Routes one bridge call from the page to one of the seven host commands.
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

#include "lib/app_handle.h"
#include "settings/app_state.h"

namespace korvane {

struct DispatchOutcome {
    enum class Kind {
        ok,        // `text` is the success value as compact JSON text
        error,     // `text` is the command's own error string, shown to the user unchanged
        rejected,  // `text` is the bridge's own rejection (unknown command, missing/mistyped key)
    };
    Kind kind;
    std::string text;
};

// True for exactly the seven command names, compared byte for byte.
bool is_host_command(std::string_view name);

// Runs the named command synchronously on the calling thread and returns its single answer.
DispatchOutcome dispatch(std::string_view command, const nlohmann::json& args, AppState& state,
                         AppHandle& app);

}  // namespace korvane
