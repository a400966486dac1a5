/*
 * Gives tests files, a private folder, a file size limit and a way to run the round-trip tool.
 * TempFolder and FileSizeLimit change settings of the whole process in their constructors and put
 * the saved ones back in their destructors, so nested objects must end in reverse order. The text
 * functions go through the byte ones, so line ends and zero bytes pass unchanged.
 */
#include "tests/support/TestFiles.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Paths.h"

namespace testing_support {

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the soft
    // limit again without privileges.
    previous_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
    // Both folders are saved before either is changed, for the destructor to restore.
    previousFolder_ = std::filesystem::current_path().string();
    previousApplicationFolder_ = platform::applicationFolder();
    std::filesystem::current_path(path_);
    platform::setApplicationFolder(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Leaves the folder before it is removed. The error code keeps a failure from throwing out of
    // the destructor.
    std::filesystem::current_path(previousFolder_, ignored);
    platform::setApplicationFolder(previousApplicationFolder_);
    // A test may have taken away the folder's write permission, without which its entries could
    // not be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

std::string readText(const std::string& path) {
    Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

bool fileExists(const std::string& path) {
    struct stat st;
    // True for a folder as well as for a file.
    return ::stat(path.c_str(), &st) == 0;
}

int runRoundtrip(const std::string& format, const std::string& in, const std::string& out) {
    std::string tool = std::string(TARVEL_BINARY_DIR) + "/tests/roundtrip/tarvel-roundtrip";
    // The child either becomes the tool or leaves through _exit with 127, so it never returns into
    // the test program or runs its exit handlers.
    pid_t child = ::fork();
    if (child == 0) {
        // The tool's messages are part of what it does, not of the test's output.
        std::freopen("/dev/null", "w", stderr);
        ::execl(tool.c_str(), tool.c_str(), format.c_str(), in.c_str(), out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
