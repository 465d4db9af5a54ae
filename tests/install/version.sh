#!/bin/sh
# One version, the project's, in everything installed that names one: both
# programs' --version, the newest release of the metainfo and of the
# changelog, and both manual pages.
#
# version.sh VERSION PREFIX BINDIR DATADIR MANDIR APP_ID
set -eu
version=$1 prefix=$2 bindir=$3 datadir=$4 mandir=$5 app_id=$6
status=0

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1 says \"$3\", expected \"$2\"" >&2
        status=1
    fi
}

expect "zettelkram --version" "Zettelkram $version" \
    "$(env QT_QPA_PLATFORM=offscreen "$prefix/$bindir/zettelkram" --version 2>/dev/null)"
expect "zettelkram-check --version" "zettelkram-check $version" "$("$prefix/$bindir/zettelkram-check" --version)"
expect "the metainfo's newest release" "$version" \
    "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/$datadir/metainfo/$app_id.metainfo.xml" | head -n 1)"
expect "the changelog's newest entry" "zettelkram ($version) unstable; urgency=medium" \
    "$(gzip -dc "$prefix/$datadir/doc/zettelkram/changelog.gz" | head -n 1)"
for page in zettelkram zettelkram-check; do
    expect "$page(1)" "Zettelkram $version" \
        "$(gzip -dc "$prefix/$mandir/man1/$page.1.gz" | sed -n 's/^\.TH [^"]*"[^"]*" "\([^"]*\)".*/\1/p')"
done
[ "$status" -ne 0 ] || echo "everything installed says $version"
exit "$status"
