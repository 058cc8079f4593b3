\ heap.fth: ALLOCATE FREE RESIZE: blocks apart, reused once freed, resized with their
\ contents, and the iors of what cannot be done.
\ The RAM's Forth takes these words from its library: REQUIRE lib/memory.fth first.
REQUIRE tester.fth
VARIABLE HP-A VARIABLE HP-B VARIABLE HP-C
T{ 10 ALLOCATE SWAP HP-A ! -> 0 }T
T{ 20 ALLOCATE SWAP HP-B ! -> 0 }T
T{ HP-A @ 10 + HP-B @ > -> FALSE }T
T{ HP-A @ 10 CHAR a FILL HP-B @ 20 CHAR b FILL HP-A @ 9 + C@ HP-B @ C@ -> CHAR a CHAR b }T
T{ HP-A @ FREE -> 0 }T
\ A freed block is taken again for what fits in it.
T{ 8 ALLOCATE SWAP HP-C ! -> 0 }T
T{ HP-C @ HP-A @ = -> TRUE }T
T{ HP-C @ FREE HP-B @ FREE -> 0 0 }T
\ Freed blocks side by side join for a larger one.
T{ 6 ALLOCATE SWAP HP-A ! 6 ALLOCATE SWAP HP-B ! -> 0 0 }T
T{ HP-A @ FREE HP-B @ FREE -> 0 0 }T
T{ 12 ALLOCATE SWAP HP-C ! -> 0 }T
T{ HP-C @ HP-A @ = -> TRUE }T
\ RESIZE keeps the contents, in place or moved.
T{ HP-C @ 12 CHAR z FILL HP-C @ 4 RESIZE SWAP HP-C ! -> 0 }T
T{ HP-C @ 3 + C@ -> CHAR z }T
T{ 2 ALLOCATE SWAP HP-B ! -> 0 }T
T{ HP-C @ 100 RESIZE SWAP HP-C ! -> 0 }T
T{ HP-C @ C@ HP-C @ 11 + C@ -> CHAR z CHAR z }T
T{ HP-C @ FREE HP-B @ FREE -> 0 0 }T
T{ 0 ALLOCATE SWAP FREE -> 0 0 }T
\ What cannot be done: too much, a block given back twice, an address of no block.
T{ -1 ALLOCATE NIP 0= -> FALSE }T
T{ 40000 ALLOCATE NIP 0= -> FALSE }T
T{ 4 ALLOCATE DROP DUP FREE SWAP FREE 0= -> 0 FALSE }T
T{ HERE FREE 0= -> FALSE }T
T{ 4 ALLOCATE DROP DUP 60000 RESIZE 0= SWAP ROT = SWAP -> TRUE FALSE }T
RESUMEN
