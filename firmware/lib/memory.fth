\ memory.fth: ALLOCATE FREE RESIZE for the RAM's Forth, whose image leaves them out
\ for the room of its dictionary (the ROM's has them built in, and this file then
\ defines nothing). The heap is HEAP-SIZE bytes of the dictionary (2048 unless the
\ program defines HEAP-SIZE before it REQUIREs lib/memory.fth): blocks one after
\ another, each a cell (its size, even; bit 0 set while it is taken) and its space.
[UNDEFINED] ALLOCATE [IF]
[UNDEFINED] HEAP-SIZE [IF] 2048 CONSTANT HEAP-SIZE [THEN]
CREATE (HEAP) HEAP-SIZE ALLOT
(HEAP) HEAP-SIZE + CONSTANT (HEAP-END)
HEAP-SIZE 2 - (HEAP) !
: (SIZE) ( block -- u ) @ -2 AND ;
: (TAKEN?) ( block -- flag ) @ 1 AND ;
: (NEXT) ( block -- block2 ) DUP (SIZE) + 2 + ;
\ The free blocks after a free one joined to it.
: (JOIN) ( block -- )
  BEGIN DUP (NEXT) DUP (HEAP-END) U< IF DUP (TAKEN?) 0= ELSE FALSE THEN
  WHILE (SIZE) 2 + OVER +! REPEAT 2DROP ;
: ALLOCATE ( u -- a-addr ior )
  DUP HEAP-SIZE U> IF DROP 0 -59 EXIT THEN 1+ -2 AND 2 MAX >R
  (HEAP) BEGIN DUP (HEAP-END) U< WHILE
    DUP (TAKEN?) 0= IF
      DUP (JOIN) DUP (SIZE) R@ U< 0= IF
        DUP (SIZE) R@ 4 + U< 0= IF DUP (SIZE) R@ - 2 - OVER R@ + 2 + ! R@ OVER ! THEN
        DUP @ 1 OR OVER ! 2 + R> DROP 0 EXIT
      THEN
    THEN (NEXT)
  REPEAT DROP R> DROP 0 -59 ;
\ The taken block whose space is at a-addr, or 0.
: (BLOCK) ( a-addr -- block | 0 )
  2 - (HEAP) BEGIN DUP (HEAP-END) U< WHILE
    2DUP = IF NIP DUP (TAKEN?) 0= IF DROP 0 THEN EXIT THEN (NEXT)
  REPEAT 2DROP 0 ;
: FREE ( a-addr -- ior ) (BLOCK) DUP IF DUP @ -2 AND SWAP ! 0 ELSE DROP -60 THEN ;
: RESIZE ( a-addr1 u -- a-addr2 ior )
  OVER (BLOCK) DUP 0= IF 2DROP -61 EXIT THEN
  2DUP (SIZE) SWAP U< 0= IF 2DROP 0 EXIT THEN
  SWAP ALLOCATE IF 2DROP -61 EXIT THEN
  ROT OVER 3 PICK (SIZE) MOVE SWAP DUP @ -2 AND SWAP ! 0 ;
[THEN]
