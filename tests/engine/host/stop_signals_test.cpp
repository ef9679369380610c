// Stop signals in a child process of their own: the first is noted for the
// frame loop, a second ends the run at once and takes the temporary files
// being written with it.
#include "engine/host/stop_signals.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/assets/atomic_write.hpp"
#include "engine/assets/temp_files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(StopSignals, ASecondSignalEndsTheRunAndRemovesTheTemporaryFiles) {
    const fs::path dir = fs::temp_directory_path() / ("tw_stop_signals_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t pid = fork();
        if (pid == 0) {
            engine::StopSignals::install();
            std::string temp = (dir / "Image_Save.png.XXXXXX").string();
            const int fd = mkstemp(temp.data());
            if (fd < 0 || engine::TempFiles::add(temp) < 0) _exit(10);
            std::raise(signal);
            if (engine::StopSignals::caught() != signal) _exit(11);
            std::raise(signal);
            _exit(12);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
    }
    // A write that finished leaves nothing noted.
    std::string error;
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(engine::writeFileAtomically((dir / "picture.png").string(), bytes, error)) << error;
    EXPECT_EQ(engine::TempFiles::noted(), 0);
    fs::remove_all(dir);
}

}  // namespace
