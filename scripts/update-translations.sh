#!/usr/bin/env bash
# Brings the translations (translations/*.ts) up to date with the sources: new texts are added as
# unfinished, texts no longer in the sources are dropped. Translate the unfinished ones (Qt
# Linguist, or by hand in the XML), then build: lrelease makes the .qm files the programs carry.
# The test translations.Complete fails while any text is missing or unfinished.
#
# The source texts are Japanese. Besides Qt's tr() and QCoreApplication::translate(), the texts
# of the engine and the summary (which use no Qt) are found through their own functions:
# Tr(context, text) and TARVELO_TRANSLATE_NOOP(context, text).
#
# With file names, updates those .ts files instead (the test's copies).
set -euo pipefail
targets=()
for ts in "$@"; do targets+=("$(realpath "$ts")"); done
cd "$(dirname "$0")/.."
[ ${#targets[@]} -gt 0 ] || targets=(translations/*.ts)
LUPDATE=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
SOURCES=(platform exif summary loader viewer tools dragdrop)
for ts in "${targets[@]}"; do
  "$LUPDATE" -silent -no-obsolete -locations none -source-language ja \
    -tr-function-alias translate+=Tr,QT_TRANSLATE_NOOP+=TARVELO_TRANSLATE_NOOP \
    -I . -I platform -extensions cpp,h "${SOURCES[@]}" -ts "$ts"
done
