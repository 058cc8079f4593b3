\ arithmetic.fth: single and double cells, and the divisions by the tables of
\ floored and symmetric division: dividend 10 or -10, divisor 7 or -7.
REQUIRE tester.fth
T{ 1 2 + -> 3 }T
T{ 32767 1 + -> -32768 }T
T{ 0 1 - -> -1 }T
T{ -32768 1 - -> 32767 }T
T{ -3 4 * -> -12 }T
T{ 256 256 * -> 0 }T
T{ 1 1+ -> 2 }T
T{ 0 1- -> -1 }T
T{ -5 NEGATE -> 5 }T
T{ -32768 NEGATE -> -32768 }T
T{ -5 ABS -> 5 }T
T{ -32768 ABS -> -32768 }T
T{ 7 S>D -> 7 0 }T
T{ -7 S>D -> -7 -1 }T
T{ -32768 S>D -> -32768 -1 }T
T{ 3 4 M* -> 12 0 }T
T{ -3 4 M* -> -12 -1 }T
T{ -32768 -32768 M* -> 0 16384 }T
T{ 32767 -32768 M* -> -32768 -16384 }T
T{ $FFFF $FFFF UM* -> 1 $FFFE }T
T{ $8000 2 UM* -> 0 1 }T
T{ 10 0 3 UM/MOD -> 1 3 }T
T{ 0 1 2 UM/MOD -> 0 $8000 }T
T{ $FFFF $7FFF $FFFF UM/MOD -> $7FFF $8000 }T
T{ 10 S>D 7 FM/MOD -> 3 1 }T
T{ -10 S>D 7 FM/MOD -> 4 -2 }T
T{ 10 S>D -7 FM/MOD -> -4 -2 }T
T{ -10 S>D -7 FM/MOD -> -3 1 }T
T{ 10 S>D 7 SM/REM -> 3 1 }T
T{ -10 S>D 7 SM/REM -> -3 -1 }T
T{ 10 S>D -7 SM/REM -> 3 -1 }T
T{ -10 S>D -7 SM/REM -> -3 1 }T
T{ -1 S>D 2 FM/MOD -> 1 -1 }T
T{ -1 S>D 2 SM/REM -> -1 0 }T
T{ -32768 S>D 1 FM/MOD -> 0 -32768 }T
T{ -32768 S>D 2 SM/REM -> 0 -16384 }T
T{ 0 1 4 FM/MOD -> 0 16384 }T
T{ 1 -1 4 FM/MOD -> 1 -16384 }T
T{ 1 -1 4 SM/REM -> -3 -16383 }T
T{ 10 7 / -> 1 }T
T{ -10 7 / -> -2 }T
T{ 10 -7 / -> -2 }T
T{ -10 -7 / -> 1 }T
T{ -10 7 MOD -> 4 }T
T{ 10 -7 MOD -> -4 }T
T{ 10 7 /MOD -> 3 1 }T
T{ -10 7 /MOD -> 4 -2 }T
T{ 10 -7 /MOD -> -4 -2 }T
T{ -10 -7 /MOD -> -3 1 }T
T{ -32768 1 /MOD -> 0 -32768 }T
T{ 30000 2 3 */ -> 20000 }T
T{ -30000 2 3 */ -> -20000 }T
T{ 7 -1 2 */ -> -4 }T
T{ 7 -1 2 */MOD -> 1 -4 }T
T{ 30000 2 7 */MOD -> 3 8571 }T
T{ -32768 -1 -32768 */ -> -1 }T
RESUMEN
