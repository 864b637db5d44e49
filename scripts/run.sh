#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (on the embedded default installation
# unless FERROWICK_WINDOWS_ROOT names another one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${FERROWICK_BUILD_DIR:-build}/app/ferrowick"
