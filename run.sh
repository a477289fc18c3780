#!/usr/bin/env bash
# Installs what is missing, builds Tallix and starts it. Arguments go to tallix.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
exec "$BUILD_DIR/src/frontend/tallix" "$@"
