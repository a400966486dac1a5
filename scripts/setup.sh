#!/usr/bin/env bash
# Installs what Tarvel needs to build, test and run on Debian 12, and nothing that is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    # The ThreadSanitizer build uses clang, so that the project is built with both compilers; its
    # sanitizer runtimes and headers come in a package that clang only recommends.
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libqt6opengl6-dev libgl1-mesa-dev libgl1-mesa-dri
    # Qt's own buttons and questions in French, as the editor's.
    qt6-translations-l10n
    xvfb xauth locales
    python3
    # Voice commands: the recogniser with its US English model; the speech tests and benchmark
    # make their recordings with espeak-ng and sox.
    libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us espeak-ng sox
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that numbers in files ignore the user's locale, under a French one.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
    echo "Generating the fr_FR.UTF-8 locale for the tests"
    "${as_root[@]}" localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
fi
