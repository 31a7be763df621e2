#!/usr/bin/env bash
# The bundle's descriptions against the LV2 schemas, twice:
#   1. lv2_validate, the LV2 project's own validator (it runs sord_validate
#      over every schema it installs and the given files);
#   2. sord_validate over the bundle and the schemas of exactly the
#      vocabularies the bundle uses: for every lv2plug.in namespace the
#      descriptions declare, every file of its schema bundle (as lv2_validate
#      passes manifest.ttl, <name>.ttl and <name>.meta.ttl), with the core and
#      the general vocabularies (RDF, RDFS, OWL, XSD, DOAP, FOAF, ...) always.
#      A namespace without an installed schema fails: its terms would go
#      unchecked.
# Any error fails.
#   validate.sh <lv2_validate> <sord_validate> <schema folder> <bundle folder>
# (<schema folder> holds core.lv2/, atom.lv2/, ... : /usr/lib/lv2 from lv2-dev)
set -uo pipefail
lv2_validate=$1
sord_validate=$2
schema_dir=$3
bundle=$4
shopt -s nullglob
files=("$bundle"/*.ttl)
if [ ${#files[@]} -eq 0 ]; then
  echo "no descriptions in $bundle" >&2
  exit 1
fi
failures=0

echo "== lv2_validate"
out=$("$lv2_validate" "${files[@]}" 2>&1)
status=$?
# The validator names each schema file it passes over; the rest is the verdict.
printf '%s\n' "$out" | grep -v '^Skipping file'
if [ $status -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^Found 0 errors'; then
  echo "FAIL: lv2_validate found errors"
  failures=$((failures + 1))
fi

echo "== sord_validate with the schemas of the vocabularies in use"
# The schema bundle of an LV2 namespace: .../ns/lv2core# is core.lv2,
# .../ns/ext/atom# atom.lv2, .../ns/extensions/ui# ui.lv2. The schemas name
# terms of further vocabularies (midi's events are event's): those are added
# too, until nothing new turns up.
schema_bundles() {
  grep -ho '<http://lv2plug.in/ns/[^>]*>' "$@" | tr -d '<>' | sed 's/#.*//' | sort -u | while read -r namespace; do
    name=${namespace##*/}
    case $name in lv2core | lv2 | meta) name=core ;; esac
    printf '%s\n' "$name"
  done
}
bundles=$(printf '%s\n' core schemas $(schema_bundles "${files[@]}") | sort -u)
while :; do
  schemas=()
  for name in $bundles; do schemas+=("$schema_dir/$name.lv2"/*.ttl); done
  grown=$(printf '%s\n' $bundles $(schema_bundles "${schemas[@]}") | sort -u)
  [ "$grown" = "$bundles" ] && break
  bundles=$grown
done
for name in $bundles; do
  schema_files=("$schema_dir/$name.lv2"/*.ttl)
  if [ ${#schema_files[@]} -eq 0 ]; then
    echo "FAIL: no schema $schema_dir/$name.lv2 for a vocabulary the bundle uses"
    failures=$((failures + 1))
  fi
done
echo "schemas: $(printf '%s.lv2 ' $bundles)"
out=$("$sord_validate" "${schemas[@]}" "${files[@]}" 2>&1)
status=$?
printf '%s\n' "$out"
if [ $status -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^Found 0 errors'; then
  echo "FAIL: sord_validate found errors"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ]
