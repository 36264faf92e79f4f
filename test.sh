#!/usr/bin/env bash
# Builds every module and runs every test under Wine.
exec bash "$(dirname "$0")/tools/kem.sh" test "$@"
