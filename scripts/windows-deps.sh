#!/usr/bin/env bash
# Prepares what the Windows cross build needs, all inside the given build tree (default
# build-windows): the Debian packages of the toolchain, Wine and NSIS; the Brotli source from
# Debian's source package, fetched through a source list of this script's own so that the
# system's apt configuration is neither needed nor touched; the web engine's SDK package from
# NuGet at the pinned version. Safe to run again: finished steps are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${1:-build-windows}"
deps="$PWD/$tree/deps"
mkdir -p "$deps"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 nsis xvfb xauth imagemagick dpkg-dev cmake
  libboost1.81-dev googletest
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! command -v dotnet >/dev/null; then
  echo "windows-deps: the .NET SDK (dotnet) is needed to restore the web engine's SDK package" >&2
  exit 1
fi

# Brotli: Debian bookworm's source package, unpacked under deps/brotli.
if [ ! -f "$deps/brotli/c/include/brotli/decode.h" ]; then
  apt_dir="$deps/apt"
  rm -rf "$apt_dir" "$deps/brotli-src"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc/preferences.d" "$deps/brotli-src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt_dir/etc/sources.list"
  apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
    -o "Dir::Etc::PreferencesParts=$apt_dir/etc/preferences.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
  )
  mkdir -p "$apt_dir/etc/sources.list.d"
  apt-get "${apt_options[@]}" update -q
  (cd "$deps/brotli-src" && apt-get "${apt_options[@]}" source -q brotli)
  source_dir="$(find "$deps/brotli-src" -mindepth 1 -maxdepth 1 -type d -name 'brotli-*' | head -n1)"
  mv "$source_dir" "$deps/brotli"
  rm -rf "$deps/brotli-src"
fi

# The web engine's SDK: one pinned version, restored by a project file of its own.
webview2_version=1.0.3719.77
package_dir="$deps/nuget/microsoft.web.webview2/$webview2_version"
if [ ! -f "$package_dir/build/native/include/WebView2.h" ]; then
  restore_dir="$deps/webview2-restore"
  mkdir -p "$restore_dir"
  cat >"$restore_dir/restore.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>netstandard2.0</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageReference Include="Microsoft.Web.WebView2" Version="$webview2_version" />
  </ItemGroup>
</Project>
PROJECT
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore "$restore_dir/restore.csproj" --packages "$deps/nuget" >"$restore_dir/restore.log"
fi
echo "windows-deps: ready in $deps"
