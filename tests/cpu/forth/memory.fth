\ memory.fth: cells and characters in memory, the dictionary's space (ALLOT gives
\ space back too), and the moves that overlap.
REQUIRE tester.fth
VARIABLE V1
CREATE BUF 8 ALLOT
CREATE M1 5 ALLOT
T{ 5 V1 ! V1 @ -> 5 }T
T{ 3 V1 +! V1 @ -> 8 }T
T{ -9 V1 +! V1 @ -> -1 }T
T{ 1 2 BUF 2! BUF 2@ -> 1 2 }T
T{ 1 2 BUF 2! BUF @ BUF CELL+ @ -> 2 1 }T
T{ $41 BUF C! BUF C@ -> $41 }T
T{ 300 BUF C! BUF C@ -> 44 }T
T{ $1234 BUF ! BUF C@ BUF CHAR+ C@ + -> $46 }T
T{ 2 CELLS -> 4 }T
T{ 0 CELL+ -> 2 }T
T{ 3 CHARS -> 3 }T
T{ 0 CHAR+ -> 1 }T
T{ 1 ALLOT ALIGN HERE DUP ALIGNED = -> TRUE }T
T{ ' BUF >BODY -> BUF }T
T{ HERE 10 ALLOT -10 ALLOT HERE = -> TRUE }T
T{ UNUSED 4 ALLOT UNUSED - -> 4 }T
T{ UNUSED -4 ALLOT UNUSED SWAP - -> 4 }T
T{ HERE 5 , HERE SWAP - -> 2 }T
T{ HERE 5 C, HERE SWAP - -> 1 }T
T{ HERE 77 , @ -> 77 }T
T{ HERE 78 C, C@ -> 78 }T
T{ BUF 8 'x' FILL BUF 7 + C@ -> 'x' }T
T{ BUF 0 'y' FILL BUF C@ -> 'x' }T
T{ BUF 8 ERASE BUF 3 + C@ BUF 7 + C@ -> 0 0 }T
T{ S" 12345" M1 SWAP MOVE M1 5 S" 12345" S= -> TRUE }T
T{ M1 M1 1+ 4 MOVE M1 5 S" 11234" S= -> TRUE }T
T{ S" 12345" M1 SWAP MOVE M1 1+ M1 4 MOVE M1 5 S" 23455" S= -> TRUE }T
T{ M1 M1 0 MOVE M1 C@ -> '2' }T
: GC" C" abc" ;
T{ GC" COUNT S" abc" S= -> TRUE }T
T{ GC" C@ -> 3 }T
T{ PAD 1 'p' FILL PAD C@ -> 'p' }T
20 BUFFER: BF
T{ BF 20 'z' FILL BF 19 + C@ -> 'z' }T
T{ ' BF >BODY -> BF }T
RESUMEN
