#!/usr/bin/env bash
# The README's GNU parallel example, run on this machine instead of SSH hosts: the shares of a
# list together write exactly what one run of the whole list writes, name for name and byte for
# byte (two pictures named alike in different folders among them).
#   shards.sh PROGRAM DATA WORK
set -euo pipefail
program=$1
data=$2
work=$3
rm -rf "$work"
mkdir -p "$work/photos/a" "$work/photos/b" "$work/photos/c"
cp "$data/iptc_fujifilm_s1pro.jpg" "$work/photos/a/photo.jpg"
cp "$data/orientation_6.jpg" "$work/photos/b/photo.jpg"
cp "$data/camera_canon_digital_ixus.jpg" "$work/photos/c/photo.jpg"
cp "$data/gps_sony_dsc-hx5v.jpg" "$work/photos/a/gps.jpg"
cp "$data/no_metadata_hopper.jpg" "$work/photos/b/hopper.jpg"
cp "$data/orientation_3.jpg" "$work/photos/c/turned.jpg"
"$program" --text '© %filename%' --anchor bottom-right --style shadow \
  --save-settings "$work/web.wmks"
find "$work/photos" -name '*.jpg' -print0 | sort -z >"$work/list"

"$program" --files-from "$work/list" -0 -s "$work/web.wmks" -o "$work/one" --quiet

# As in the README, without --sshloginfile.
parallel "$program" --files-from "$work/list" -0 --shard {}/4 \
  -s "$work/web.wmks" -o "$work/shards" --quiet ::: $(seq 1 4)

names=$(cd "$work/one" && ls)
if [ "$(cd "$work/shards" && ls)" != "$names" ]; then
  echo "shards wrote other names:" >&2
  diff <(cd "$work/one" && ls) <(cd "$work/shards" && ls) >&2 || true
  exit 1
fi
case "$names" in
*photo-2.jpg*) ;;
*) echo "the three photo.jpg did not get three names: $names" >&2; exit 1 ;;
esac
cmp_failed=0
for name in $names; do
  cmp -s "$work/one/$name" "$work/shards/$name" || { echo "$name differs" >&2; cmp_failed=1; }
done
[ "$cmp_failed" -eq 0 ]
rm -rf "$work"
