#!/usr/bin/env bash
# Builds the Debian package of the client into build/ (korvanta-tech-desktop_VERSION_ARCH.deb):
# the client's install tree under /usr, stripped, its bundle-type marker written, dependencies
# computed from the binaries, then checked by lintian, appstreamcli and desktop-file-validate.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target korvanta-tech-desktop orvik_web_extension orvik_bundle_marker_writer

package=korvanta-tech-desktop
# The tree of the package, staged where the Debian tools expect it: beside its debian/ folder.
work=build/package
root="$work/debian/$package"
rm -rf "$work"
mkdir -p "$work"
cp -r packaging/debian "$work/debian"
umask 022
DESTDIR="$PWD/$root" cmake --install build --prefix /usr --component client

private="$root/usr/lib/$package"
doc="$root/usr/share/doc/$package"
# Stripped as Debian's own tools strip; the module is loaded, not run.
strip --remove-section=.comment --remove-section=.note "$private/$package"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$private"/web-extensions/*.so
chmod 0644 "$private"/web-extensions/*.so
gzip -9n "$root/usr/share/man/man1/$package.1"
gzip -9nc packaging/debian/changelog > "$doc/changelog.gz"
build/tools/orvik_bundle_marker_writer "$private/$package" deb

# Dependencies from the binaries, then the control file.
(
  cd "$work"
  tree="debian/$package"
  mkdir -p "$tree/DEBIAN"
  dpkg-shlibdeps -Tdebian/substvars "$tree/usr/lib/$package/$package" "$tree/usr/lib/$package"/web-extensions/*.so
  dpkg-gencontrol -p"$package" -P"$tree" -Tdebian/substvars -Vmisc:Depends=
  (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

version=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
deb="build/${package}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb"

# The checks a distribution would run.
appstreamcli validate --no-net "$root/usr/share/metainfo/tz.co.korvantarivo.desktop.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/tz.co.korvantarivo.desktop.desktop"
lintian --fail-on error --info "$deb"
echo "package: $deb"
