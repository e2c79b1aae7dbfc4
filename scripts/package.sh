#!/bin/sh
# Builds the Debian package velmora_<version>_<arch>.deb from this checkout and leaves it in
# the checkout's root: installs what the build needs (debhelper and the build dependencies),
# then dpkg-buildpackage. Without DEB_BUILD_OPTIONS set, the tests are not run again inside
# the package build (scripts/test.sh runs them) and no debug symbols package is made; with
# DEB_BUILD_OPTIONS set (e.g. "parallel=2"), the tests run too unless it holds "nocheck".
set -eu
cd "$(dirname "$0")/.."
: "${DEB_BUILD_OPTIONS=nocheck noautodbgsym parallel=$(nproc)}"
export DEB_BUILD_OPTIONS
case " $DEB_BUILD_OPTIONS " in
*" nocheck "*) profiles=nocheck; scripts/packages.sh --for-packaging ;;
*) profiles=""; scripts/packages.sh --for-packaging --for-tests ;;
esac

dpkg-buildpackage -us -uc -b ${profiles:+-P$profiles}

# dpkg-buildpackage leaves its results beside the checkout.
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
for made in "velmora_${version}_${arch}.deb" "velmora_${version}_${arch}.buildinfo" "velmora_${version}_${arch}.changes"; do
    mv "../$made" .
done
echo "Pacote: $(pwd)/velmora_${version}_${arch}.deb"
