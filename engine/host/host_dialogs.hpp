#pragma once
// How a host shows its two dialogs. The desktop host asks the player; the
// headless host logs and answers no.
#include <string>

namespace engine {

class HostDialogs {
public:
    virtual ~HostDialogs() = default;
    // True when the player chose `yes`.
    virtual bool askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                          const std::string& no) = 0;
    // Opens a file with the desktop's viewer; returns at once.
    virtual void openFile(const std::string& path) = 0;
};

class LoggingDialogs : public HostDialogs {
public:
    bool askYesNo(const std::string& title, const std::string& text, const std::string& yes,
                  const std::string& no) override;
    void openFile(const std::string& path) override;
};

}  // namespace engine
