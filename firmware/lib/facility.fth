\ facility.fth: the structures, AT-XY and PAGE for the RAM's Forth, whose image
\ leaves them out for the room of its dictionary (the ROM's has them built in, and
\ this file then defines nothing). REQUIRE lib/facility.fth
[UNDEFINED] +FIELD [IF]
: BEGIN-STRUCTURE ( "name" -- addr 0 ) CREATE HERE 0 0 , DOES> @ ;
: END-STRUCTURE ( addr n -- ) SWAP ! ;
: +FIELD ( n1 n2 "name" -- n3 ) CREATE OVER , + DOES> @ + ;
: FIELD: ( n1 "name" -- n2 ) 2 +FIELD ;
: CFIELD: ( n1 "name" -- n2 ) 1 +FIELD ;
: (DECIMAL) ( u -- ) BASE @ >R DECIMAL 0 U.R R> BASE ! ;
: AT-XY ( column row -- ) 27 EMIT [CHAR] [ EMIT 1+ (DECIMAL) [CHAR] ; EMIT 1+ (DECIMAL) [CHAR] H EMIT ;
: PAGE ( -- ) 27 EMIT ." [2J" 27 EMIT ." [H" ;
[THEN]
