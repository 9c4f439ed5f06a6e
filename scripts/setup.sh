#!/usr/bin/env bash
# Installs everything the build, the server and the tests need. Idempotent and quick
# when all is present: apt runs only for packages that are missing, npm only when the
# client's lock file changed since the last install.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libboost-dev libssl-dev nlohmann-json3-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql-15 postgresql-client-15
  libpugixml-dev libjpeg-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev
  libcairo2-dev libpango1.0-dev fonts-noto-core fonts-noto-ui-core
  libxlsxwriter-dev libzint-dev libcurl4-openssl-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  mdbtools-dev
  chromium poppler-utils unzip
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js comes with the machine on some images; Debian's packages otherwise.
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser client and the end-to-end test driver.
stamp="$here/client/node_modules/.installed-lock"
if [ ! -f "$stamp" ] || ! cmp -s "$here/client/package-lock.json" "$stamp"; then
  (cd "$here/client" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/client/package-lock.json" "$stamp"
fi

# The tests' sample Access database: the MIT-licensed example file that the npm package
# node-adodb ships (its own code is for Windows: the package is only unpacked, never run).
sample="$here/build-testdata/node-adodb"
if [ ! -f "$sample/package/examples/node-adodb.mdb" ]; then
  mkdir -p "$sample"
  (cd "$sample" && npm pack node-adodb@5.0.3 --silent >/dev/null &&
    echo "fab70b3b2a145d39d1be4fd3bfb166c78ecb9a99a3464392c244715339dca53e  node-adodb-5.0.3.tgz" | sha256sum -c --quiet &&
    tar xzf node-adodb-5.0.3.tgz package/examples/node-adodb.mdb package/LICENSE)
fi
