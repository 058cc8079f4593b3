\ string.fth: the string words for the RAM's Forth, whose image leaves them out for
\ the room of its dictionary (the ROM's has them built in, and this file then defines
\ nothing). REPLACES keeps its texts in the dictionary, the newest found first (a
\ FORGET past one forgets those after it too); names are matched whatever their case.
\ REQUIRE lib/string.fth
[UNDEFINED] COMPARE [IF]
: /STRING ( c-addr1 u1 n -- c-addr2 u2 ) ROT OVER + -ROT - ;
: -TRAILING ( c-addr u1 -- c-addr u2 ) BEGIN DUP WHILE 2DUP + 1- C@ BL = WHILE 1- REPEAT THEN ;
: BLANK ( c-addr u -- ) BL FILL ;
: CMOVE ( c-addr1 c-addr2 u -- ) 0 ?DO OVER I + C@ OVER I + C! LOOP 2DROP ;
: CMOVE> ( c-addr1 c-addr2 u -- )
  DUP 0= IF DROP 2DROP EXIT THEN 1- 0 SWAP DO OVER I + C@ OVER I + C! -1 +LOOP 2DROP ;
: COMPARE ( c-addr1 u1 c-addr2 u2 -- n )
  ROT 2DUP SWAP - >R MIN 0 ?DO
    OVER I + C@ OVER I + C@ - DUP IF 0< 2* 1+ NIP NIP R> DROP UNLOOP EXIT THEN DROP
  LOOP 2DROP R> DUP IF 0< 2* 1+ THEN ;
: SEARCH ( c-addr1 u1 c-addr2 u2 -- c-addr3 u3 flag )
  2>R 2DUP BEGIN DUP R@ U< 0= WHILE
    OVER R@ 2R@ COMPARE 0= IF 2SWAP 2DROP 2R> 2DROP TRUE EXIT THEN 1 /STRING
  REPEAT 2DROP 2R> 2DROP FALSE ;
: SLITERAL ( c-addr u -- ) ['] (S") COMPILE, DUP C, HERE OVER ALLOT SWAP MOVE ; IMMEDIATE
VARIABLE (SUBSTITUTIONS) 0 (SUBSTITUTIONS) !
\ A record: the one before, the name counted, the text's length in a cell, the text.
\ Records at HERE or above were forgotten (FORGET): the chain ends before them.
: (SUBSTITUTIONS@) ( -- record | 0 ) (SUBSTITUTIONS) @ DUP HERE U< AND ;
: REPLACES ( c-addr1 u1 c-addr2 u2 -- )
  HERE (SUBSTITUTIONS@) , (SUBSTITUTIONS) !
  DUP C, HERE OVER ALLOT SWAP MOVE DUP , HERE OVER ALLOT SWAP MOVE ;
: (UPPER) ( char -- char' ) DUP [CHAR] a [CHAR] z 1+ WITHIN IF 32 - THEN ;
: (SAME-NAME) ( c-addr1 u1 c-addr2 u2 -- flag )
  ROT OVER <> IF DROP 2DROP FALSE EXIT THEN
  0 ?DO OVER I + C@ (UPPER) OVER I + C@ (UPPER) <> IF 2DROP FALSE UNLOOP EXIT THEN LOOP
  2DROP TRUE ;
: (SUBSTITUTION) ( c-addr u -- c-addr2 u2 true | false )
  (SUBSTITUTIONS@) BEGIN DUP WHILE
    >R 2DUP R@ CELL+ COUNT (SAME-NAME) IF 2DROP R> CELL+ COUNT + DUP CELL+ SWAP @ TRUE EXIT THEN
    R> @
  REPEAT DROP 2DROP FALSE ;
VARIABLE (OUT) VARIABLE (END) VARIABLE (FULL) VARIABLE (COUNT)
: (OUT-C) ( char -- ) (OUT) @ (END) @ = IF DROP TRUE (FULL) ! ELSE (OUT) @ C! 1 (OUT) +! THEN ;
: (OUT-S) ( c-addr u -- ) 0 ?DO DUP I + C@ (OUT-C) LOOP DROP ;
: (SCAN%) ( c-addr u -- c-addr2 u2 ) BEGIN DUP WHILE OVER C@ [CHAR] % <> WHILE 1 /STRING REPEAT THEN ;
\ After a %: the name up to the next %, or the rest kept when there is none.
: (PERCENT) ( c-addr u -- c-addr2 u2 )
  2DUP (SCAN%) DUP 0= IF 2DROP [CHAR] % (OUT-C) 2DUP (OUT-S) + 0 EXIT THEN
  >R >R DROP DUP R@ SWAP -
  DUP 0= IF 2DROP [CHAR] % (OUT-C) ELSE
    2DUP (SUBSTITUTION) IF (OUT-S) 2DROP 1 (COUNT) +!
    ELSE [CHAR] % (OUT-C) (OUT-S) [CHAR] % (OUT-C) THEN
  THEN R> R> 1 /STRING ;
: SUBSTITUTE ( c-addr1 u1 c-addr2 u2 -- c-addr2 u3 n )
  OVER + (END) ! DUP (OUT) ! >R 0 (FULL) ! 0 (COUNT) !
  BEGIN DUP WHILE
    OVER C@ >R 1 /STRING R> DUP [CHAR] % = IF DROP (PERCENT) ELSE (OUT-C) THEN
  REPEAT 2DROP R> (OUT) @ OVER - (FULL) @ IF -1 ELSE (COUNT) @ THEN ;
: UNESCAPE ( c-addr1 u1 c-addr2 -- c-addr2 u2 )
  DUP (OUT) ! -1 (END) ! >R
  0 ?DO DUP I + C@ DUP [CHAR] % = IF DUP (OUT-C) THEN (OUT-C) LOOP DROP
  R> (OUT) @ OVER - ;
[THEN]
