\ tools.fth: the programming tools and SAVE-INPUT RESTORE-INPUT for the RAM's Forth,
\ whose image leaves them out for the room of its dictionary (the ROM's has them
\ built in, SEE among them, and this file then defines nothing). REQUIRE lib/tools.fth
\ The compiler keeps each open structure on the data stack as two cells: its address
\ under its tag, 1 for an orig (IF, AHEAD), 2 for a dest (BEGIN).
[UNDEFINED] AHEAD [IF]
: AHEAD ( C: -- orig ) ['] (BRANCH) COMPILE, HERE 0 , 1 ; IMMEDIATE
: CS-PICK ( C: x*u -- x*u xu ) ( S: u -- ) 2* 1+ DUP >R PICK R> PICK ;
: CS-ROLL ( C: xu x*u -- x*u xu ) ( S: u -- ) 2* 1+ DUP >R ROLL R> ROLL ;
VARIABLE (RETURN)
: N>R ( i*x +n -- ) ( R: -- i*x +n )
  R> (RETURN) ! DUP BEGIN DUP WHILE ROT >R 1- REPEAT DROP >R (RETURN) @ >R ;
: NR> ( -- i*x +n ) ( R: i*x +n -- )
  R> (RETURN) ! R> DUP BEGIN DUP WHILE R> ROT ROT 1- REPEAT DROP (RETURN) @ >R ;
\ A synonym is a deferred word running the old one, immediate as it is; DEFER lays
\ one cell after its kind byte, so its token is HERE 3 - .
: SYNONYM ( "new" "old" -- )
  >IN @ PARSE-NAME 2DROP BL WORD FIND DUP 0= IF -13 THROW THEN
  ROT >IN @ >R >IN ! DEFER R> >IN !
  1 = IF IMMEDIATE THEN HERE 3 - DEFER! ;
: [COMPILE] ( "name" -- )
  BL WORD FIND DUP 0= IF -13 THROW THEN
  1 = IF COMPILE, ELSE POSTPONE LITERAL ['] COMPILE, COMPILE, THEN ; IMMEDIATE
\ Only >IN comes back, into a source of the same kind, address and length (a line
\ read since that has the same length is taken for the one saved).
: SAVE-INPUT ( -- x1 x2 x3 x4 4 ) SOURCE SOURCE-ID >IN @ 4 ;
: RESTORE-INPUT ( x1 x2 x3 x4 4 -- flag )
  DUP 4 <> IF 0 ?DO DROP LOOP TRUE EXIT THEN DROP
  SWAP SOURCE-ID <> IF 2DROP DROP TRUE EXIT THEN
  >R SOURCE ROT = >R = R> AND IF R> >IN ! FALSE ELSE R> DROP TRUE THEN ;
[THEN]
