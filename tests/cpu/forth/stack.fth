\ stack.fth: the data and return stacks, logic and comparisons, at the edges of a
\ 16-bit cell.
REQUIRE tester.fth
T{ 1 2 SWAP -> 2 1 }T
T{ 1 DUP -> 1 1 }T
T{ 1 2 DROP -> 1 }T
T{ 1 2 OVER -> 1 2 1 }T
T{ 1 2 3 ROT -> 2 3 1 }T
T{ 1 2 3 -ROT -> 3 1 2 }T
T{ 1 2 NIP -> 2 }T
T{ 1 2 TUCK -> 2 1 2 }T
T{ 0 ?DUP -> 0 }T
T{ -1 ?DUP -> -1 -1 }T
T{ 1 2 2DUP -> 1 2 1 2 }T
T{ 1 2 2DROP -> }T
T{ 1 2 3 4 2SWAP -> 3 4 1 2 }T
T{ 1 2 3 4 2OVER -> 1 2 3 4 1 2 }T
T{ 10 20 30 0 PICK -> 10 20 30 30 }T
T{ 10 20 30 2 PICK -> 10 20 30 10 }T
T{ 10 20 30 0 ROLL -> 10 20 30 }T
T{ 10 20 30 1 ROLL -> 10 30 20 }T
T{ 10 20 30 2 ROLL -> 20 30 10 }T
T{ DEPTH -> 0 }T
T{ 7 8 DEPTH -> 7 8 2 }T
: GR1 >R R> ;
: GR2 >R R@ R> DROP ;
: GR3 2>R 2R@ 2R> ;
T{ 123 GR1 -> 123 }T
T{ 123 GR2 -> 123 }T
T{ 1 2 GR3 -> 1 2 1 2 }T
T{ $F0F0 $FF00 AND -> $F000 }T
T{ $F0F0 $FF00 OR -> $FFF0 }T
T{ $F0F0 $FF00 XOR -> $0FF0 }T
T{ 0 INVERT -> -1 }T
T{ 1 15 LSHIFT -> $8000 }T
T{ 1 16 LSHIFT -> 0 }T
T{ $8000 15 RSHIFT -> 1 }T
T{ -1 1 RSHIFT -> $7FFF }T
T{ $4000 2* -> $8000 }T
T{ $8000 2/ -> $C000 }T
T{ -1 2/ -> -1 }T
T{ 1 2/ -> 0 }T
T{ TRUE FALSE -> -1 0 }T
T{ 1 1 = -> TRUE }T
T{ 1 -1 = -> FALSE }T
T{ 1 2 <> -> TRUE }T
T{ -32768 32767 < -> TRUE }T
T{ 32767 -32768 < -> FALSE }T
T{ -32768 32767 > -> FALSE }T
T{ 0 0 < -> FALSE }T
T{ -32768 32767 U< -> FALSE }T
T{ 0 -1 U< -> TRUE }T
T{ -1 0 U> -> TRUE }T
T{ 0 0= -> TRUE }T
T{ -32768 0= -> FALSE }T
T{ -1 0< -> TRUE }T
T{ 0 0< -> FALSE }T
T{ 1 0> -> TRUE }T
T{ 0 0> -> FALSE }T
T{ -32768 0> -> FALSE }T
T{ 2 0<> -> TRUE }T
T{ 0 0<> -> FALSE }T
T{ -32768 -32767 MIN -> -32768 }T
T{ -32768 32767 MAX -> 32767 }T
T{ 0 -1 MAX -> 0 }T
T{ 1 0 2 WITHIN -> TRUE }T
T{ 2 0 2 WITHIN -> FALSE }T
T{ -1 -2 0 WITHIN -> TRUE }T
T{ 32767 32767 -32768 WITHIN -> TRUE }T
T{ -32768 32767 -32768 WITHIN -> FALSE }T
T{ 12 10 2 WITHIN -> TRUE }T
T{ 5 10 2 WITHIN -> FALSE }T
RESUMEN
