#!/usr/bin/env bash
# Installs what is missing, builds Tallix in the project's build/ folder and
# starts it in the folder run.sh was called from, with the arguments unchanged:
# relative file names are the caller's, and CSAVE writes its .VZ files there.
# Whatever the set-up and the build print goes to standard error, and a build
# that is already up to date prints nothing, so standard output is tallix's.
#   ./run.sh [tallix arguments...]
#   BUILD_DIR=DIR ./run.sh ...   build and run in another build directory
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_TARGETS=tallix
QUIET_BUILD=1
# shellcheck source=scripts/setup.sh
source "$root_dir/scripts/setup.sh" >&2
exec "$BUILD_DIR/src/frontend/tallix" "$@"
