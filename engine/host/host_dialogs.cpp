/*
 * Stands in for the dialogs where nobody can answer: each request is logged, questions are
 * declined with `false`, and no file is opened.
 */
#include "engine/host/host_dialogs.hpp"

#include "engine/base/log.hpp"

namespace engine {

bool LoggingDialogs::askYesNo(const std::string& title, const std::string& text, const std::string&,
                              const std::string& no) {
    logInfo("host: dialog \"%s\": %s (no one to ask here: answered %s)", title.c_str(), text.c_str(),
            no.c_str());
    return false;
}

void LoggingDialogs::openFile(const std::string& path) {
    logInfo("host: would open %s", path.c_str());
}

}  // namespace engine
