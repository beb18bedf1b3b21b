#!/bin/sh
# Runs a command in a network namespace of its own, with only a loopback
# interface: the servers it starts may take any port, the dev service's 3000
# among them, whatever else listens on this machine (a `scripts/run` left open).
#   private_network.sh COMMAND [ARGS...]
exec unshare --map-root-user --net sh -c 'ip link set lo up && exec "$@"' private_network "$@"
