// Finding a texture bank's file by its name pattern, as the Windows file finder did: the folder
// and the name both match without regard to case.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <string_view>

#include "engine/BankCache.h"
#include "platform/Paths.h"

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // tolower is defined only for unsigned char values and EOF, and a plain char above 127 may be
    // negative, hence the casts.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           startsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// stat follows symbolic links, so a link to a file counts; a directory with a matching name does
// not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> findBankFile(int bank) {
    if (bank < 0 || bank >= CbankCache::kBanks) return std::nullopt;
    char prefix[16];
    // Bank 7 gives "k0007_". The range check above keeps the number to four digits, so the prefix
    // always fits.
    std::snprintf(prefix, sizeof prefix, "k%04d_", bank);
    constexpr std::string_view kExtension = ".tga";

    const std::string resolved = platform::resolvePath(kBankFolder);
    const std::string folder = resolved.empty()         ? std::string("./")
                               : resolved.back() == '/' ? resolved
                                                        : resolved + '/';
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> first;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        // The part between prefix and extension may be empty: "k0007_.tga", ten characters, is the
        // shortest name accepted for bank 7.
        if (name.size() < std::string_view(prefix).size() + kExtension.size() ||
            !startsWithIgnoringCase(name, prefix) || !endsWithIgnoringCase(name, kExtension))
            continue;
        // readdir gives no fixed order, so the smallest name is kept. Bytes are compared as they
        // stand: "K0007_b.tga" comes before "k0007_a.tga".
        if (first && name >= std::string_view(*first)) continue;
        // The name is copied because the entry's storage may be reused by the next readdir.
        if (isFile(folder + std::string(name))) first = std::string(name);
    }
    ::closedir(dir);
    if (!first) return std::nullopt;
    return folder + *first;
}
