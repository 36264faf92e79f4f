# Sourced by the filters' bench/run_bench.sh with the test folder's name
# and the build folder given (or none): sets SRC, BUILD and DIR (the
# module's bench folder under the build), and makes the 12-megapixel
# picture $pic (4000 x 3000) and its ImageMagick copy $DIR/big.mpc, which
# reads at memory speed.
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
BUILD=$(cd "${2:-$SRC/build}" && pwd)
DIR=$BUILD/tests/$1/bench
mkdir -p "$DIR"
pic=$DIR/big.bmp
[ -f "$pic" ] || convert -seed 12 -size 4000x3000 plasma:fractal -type TrueColor "BMP3:$pic"
convert "$pic" "$DIR/big.mpc"
