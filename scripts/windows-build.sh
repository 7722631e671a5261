#!/usr/bin/env bash
# windows-build.sh [STEP...]: cross-builds the tool for 64-bit Windows on Debian 12,
# from Debian's own packages only (docs/windows.md).
#
# Steps (all of them, in this order, when none is named):
#   deps     installs the MinGW-w64 cross compiler, wine64, zip
#   sources  fetches Debian's source packages of qt6-base and hidapi (the host's
#            versions) into the cache; adds a deb-src line of its own when apt has none
#   qt       cross-builds qtbase: Core, Gui, Widgets, Network, Test and the windows,
#            offscreen and Windows style plugins, with the host Qt as its host tools
#   hidapi   cross-builds hidapi's Windows backend (hidapi.dll)
#   gtest    cross-builds GoogleTest from Debian's libgtest-dev sources (/usr/src/googletest)
#   project  configures this project (preset windows-mingw-cross) and builds the
#            programs and the tests as .exe files
#   package  installs the programs with the DLLs they need into one folder and zips it
#   msi      the installer (dalvo-config-VERSION-windows-x64.msi) of that folder, built by
#            wixl (Debian's msitools) from packaging/windows/dalvo-config.wxs.in
#
# The cache (DALVO_WINDOWS_CACHE, default ~/.cache/dalvo-windows) keeps the sources,
# the Qt build and the prefix of hidapi and GoogleTest, so a second run, and every
# other checkout, only builds this project. DALVO_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
export DALVO_WINDOWS_CACHE=${DALVO_WINDOWS_CACHE:-$HOME/.cache/dalvo-windows}
cache=$DALVO_WINDOWS_CACHE
jobs=${DALVO_JOBS:-$(nproc)}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
srcdir=$cache/src          # Debian's source packages as downloaded
qtsrc=$cache/qtbase-src    # qtbase, unpacked
qtdir=$cache/qt            # the Qt build; also its prefix (a non-installing build)
prefix=$cache/prefix       # hidapi and GoogleTest, installed
out=out/windows-mingw-cross
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

step() { printf '== %s (%s)\n' "$1" "$(date +%T)"; }

step_deps() {
  step deps
  local pkgs=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 zip xz-utils wixl msitools cmake ninja-build
              qt6-base-dev qt6-tools-dev-tools qt6-l10n-tools libgtest-dev libhidapi-dev) missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The source version of the installed package that PKG (a binary package) came from.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# apt needs a deb-src line for `apt-get source`. When there is none, this adds
# /etc/apt/sources.list.d/dalvo-windows-src.sources, for the same archive and suite
# as the first deb line, and leaves it there (it only names source packages).
ensure_deb_src() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
    return
  fi
  local uri suite
  uri=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources | head -1 | awk '{print $2}')
  [ -z "$uri" ] && uri=$(grep -hsE '^deb ' /etc/apt/sources.list | head -1 | awk '{print $2}')
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -n "$uri" ] && [ -n "$suite" ] || { echo "no Debian archive found in apt's sources" >&2; exit 1; }
  echo "Adding a deb-src line for $uri $suite (/etc/apt/sources.list.d/dalvo-windows-src.sources)"
  $SUDO tee /etc/apt/sources.list.d/dalvo-windows-src.sources >/dev/null <<EOF
# Added by dalvo-config's scripts/windows-build.sh: Debian's source packages, for
# cross-building Qt and hidapi for Windows. Safe to remove.
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
}

step_sources() {
  step sources
  mkdir -p "$srcdir"
  local qtv hidv
  qtv=$(source_version qt6-base-dev)
  hidv=$(source_version libhidapi-dev)
  local qtorig="$srcdir/qt6-base_${qtv%-*}.orig.tar.xz"
  if ! ls "$srcdir"/qt6-base_"${qtv%-*}".orig.tar.* >/dev/null 2>&1 ||
     ! ls "$srcdir"/hidapi_"${hidv%-*}".orig.tar.* >/dev/null 2>&1; then
    ensure_deb_src
    (cd "$srcdir" && apt-get source --download-only -qq "qt6-base=$qtv" "hidapi=$hidv")
  fi
  if [ ! -f "$qtsrc/CMakeLists.txt" ]; then
    echo "Unpacking $(basename "$qtorig")"
    rm -rf "$qtsrc" && mkdir -p "$qtsrc"
    tar -xf "$srcdir"/qt6-base_"${qtv%-*}".orig.tar.* -C "$qtsrc" --strip-components=1
  fi
  if [ ! -f "$cache/hidapi-src/CMakeLists.txt" ]; then
    rm -rf "$cache/hidapi-src" && mkdir -p "$cache/hidapi-src"
    tar -xf "$srcdir"/hidapi_"${hidv%-*}".orig.tar.* -C "$cache/hidapi-src" --strip-components=1
  fi
}

step_qt() {
  step qt
  # The tool needs no D-Bus, SQL, printing, XML, images beyond PNG, TLS or tablets.
  # Debian's qtbase source leaves out the Wacom tablet headers (src/3rdparty/wintab):
  # without tabletevent the Windows plugin does not need them. OpenGL stays on:
  # Qt 6.4's Windows plugin does not build without it (MinGW brings opengl32).
  # Without Direct2D, Qt 6.4's Gui leaves out the DirectWrite font database that
  # the Windows plugin asks for when directwrite3 is on: it is turned off too (the
  # plugin then uses the GDI font database).
  local flags=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$qtdir"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF)
  # Configured again when the options above have changed since the last run.
  if [ ! -f "$qtdir/CMakeCache.txt" ] || [ "$(cat "$qtdir/dalvo-configure-options" 2>/dev/null)" != "${flags[*]}" ]; then
    cmake -S "$qtsrc" -B "$qtdir" -G Ninja -Wno-dev "${flags[@]}" \
      >"$cache/qt-configure.log" 2>&1 || { tail -40 "$cache/qt-configure.log" >&2; exit 1; }
    printf '%s' "${flags[*]}" >"$qtdir/dalvo-configure-options"
  fi
  cmake --build "$qtdir" -j"$jobs" --target Core Gui Widgets Network Test EntryPointImplementation \
    QWindowsIntegrationPlugin QOffscreenIntegrationPlugin QWindowsVistaStylePlugin
}

step_hidapi() {
  step hidapi
  [ -f "$prefix/bin/libhidapi.dll" ] && return
  cmake -S "$cache/hidapi-src" -B "$cache/hidapi-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DHIDAPI_WITH_TESTS=OFF -DHIDAPI_BUILD_HIDTEST=OFF >/dev/null
  cmake --build "$cache/hidapi-build" -j"$jobs"
  cmake --install "$cache/hidapi-build" >/dev/null
}

step_gtest() {
  step gtest
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] && return
  cmake -S /usr/src/googletest -B "$cache/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$cache/gtest-build" -j"$jobs"
  cmake --install "$cache/gtest-build" >/dev/null
}

step_project() {
  step project
  export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1
  cmake --preset windows-mingw-cross >/dev/null
  cmake --build --preset windows-mingw-cross -j"$jobs"
}

step_package() {
  step package
  local dest=$repo/$out/package
  rm -rf "$dest"
  DESTDIR='' cmake --install "$out" --prefix "$dest/install" --strip >/dev/null
  # One flat folder, as Windows programs are given (the programs beside their
  # DLLs, platforms\, styles\ and translations\ beside them).
  mv "$dest/install/${DALVO_INSTALL_BINDIR:-bin}" "$dest/dalvo-config" && rm -rf "$dest/install"
  # --strip covers the programs only: the DLLs installed as files (Qt's, the
  # MinGW runtime's) carry their symbols too.
  find "$dest/dalvo-config" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
  local zipfile
  zipfile="$dest/dalvo-config-$(project_version)-windows-x64.zip"
  (cd "$dest" && zip -qr9 "$zipfile" dalvo-config)
  ls -l "$zipfile"
}

project_version() { sed -n 's/^project(dalvo-config VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt; }

step_msi() {
  step msi
  local dest=$repo/$out/package msi
  [ -d "$dest/dalvo-config" ] || { echo "no deploy folder: run the package step first" >&2; exit 1; }
  msi="$dest/dalvo-config-$(project_version)-windows-x64.msi"
  # Every file of the folder becomes a component of the group DalvoFiles below
  # INSTALLDIR; wixl takes the source paths relative to the folder it runs in.
  (cd "$dest/dalvo-config" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
    wixl-heat --var var.SourceDir -p "" --component-group DalvoFiles --directory-ref INSTALLDIR --win64 \
    >"$dest/dalvo-files.wxs"
  (cd "$dest" && wixl --arch x64 -D SourceDir=dalvo-config -D Win64=yes -o "$msi" \
     "$repo/$out/dalvo-config.wxs" dalvo-files.wxs)
  # The Start menu entry's name and description in the user's language: strings
  # 101 and 102 of the program (packaging/windows/dalvo-config.rc.in). wixl has no
  # attributes for these columns of the Shortcut table; they are set afterwards.
  msibuild "$msi" -q "UPDATE Shortcut SET DisplayResourceDLL='[INSTALLDIR]dalvo-config.exe', DisplayResourceId=101, DescriptionResourceDLL='[INSTALLDIR]dalvo-config.exe', DescriptionResourceId=102 WHERE Shortcut='DalvoStartMenu'"
  ls -l "$msi"
}

steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(deps sources qt hidapi gtest project package msi)
start=$(date +%s)
for s in "${steps[@]}"; do
  "step_$s"
done
echo "windows-build: ${steps[*]} in $(( $(date +%s) - start )) s"
