#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the sample data in data/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

editor=build/editor/tarvel
if [ ! -x "$editor" ]; then
    echo "Tarvel's libraries and tests are built; the editor itself is not part of this build yet."
    exit 0
fi
# The editor finds data\... relative to the folder it was started in.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the editor under Xvfb." >&2
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$editor" "$@"
fi
exec "$editor" "$@"
