#!/usr/bin/env bash
# Fetches the TrueType fonts that are compiled into the program (Cairo, Outfit, Roboto, Roboto Mono)
# from the npm registry into .deps/fonts. The program never fetches fonts at run time.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/.deps/fonts"
mkdir -p "$dest"

# package@version  weights to keep
fonts=(
    "@expo-google-fonts/cairo@0.4.2 Cairo 400Regular 500Medium 600SemiBold 700Bold"
    "@expo-google-fonts/outfit@0.4.3 Outfit 400Regular 500Medium 600SemiBold 700Bold"
    "@expo-google-fonts/roboto@0.4.3 Roboto 400Regular 500Medium 700Bold"
    "@expo-google-fonts/roboto-mono@0.4.2 RobotoMono 400Regular 700Bold"
)

for entry in "${fonts[@]}"; do
    read -r package family weights <<<"$(echo "$entry" | awk '{print $1, $2, substr($0, index($0,$3))}')"
    missing=0
    for w in $weights; do
        [ -s "$dest/${family}_${w}.ttf" ] || missing=1
    done
    [ "$missing" -eq 0 ] && continue

    work="$(mktemp -d)"
    (cd "$work" && npm pack --silent "$package" >/dev/null)
    tar xzf "$work"/*.tgz -C "$work"
    for w in $weights; do
        cp "$work/package/$w/${family}_${w}.ttf" "$dest/"
    done
    rm -rf "$work"
    echo "Fetched $family"
done
