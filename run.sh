#!/usr/bin/env bash
# Installs what is missing, builds Tallix and starts it. Arguments go to tallix.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_TARGETS=tallix
source scripts/setup.sh
exec "$BUILD_DIR/src/frontend/tallix" "$@"
