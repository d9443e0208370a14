#!/bin/sh
# Runs a command in a network namespace of its own with loopback up, so the hand-off port it
# opens is private to it.
exec unshare --net --fork -- sh -c 'ip link set lo up && exec "$@"' sh "$@"
