#!/usr/bin/env bash
# Sets up what is missing, builds, and serves Tallyra web on the port of its ini file
# ("TallyraWeb.ini", section "Port", key "HTTP"; 8077 by default).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "$here/build/program/tallyra-web" --root "$here/build/program"
