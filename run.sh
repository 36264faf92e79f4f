#!/usr/bin/env bash
# Builds the program and starts it under Wine.
exec bash "$(dirname "$0")/tools/kem.sh" run "$@"
