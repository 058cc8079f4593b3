\ double.fth: the double-number words for the RAM's Forth, whose image leaves them
\ out for the room of its dictionary (the ROM's has them built in, and this file
\ then defines nothing). A double's high cell is on top. REQUIRE lib/double.fth
[UNDEFINED] D+ [IF]
: D+ ( d1 d2 -- d3 ) ROT + >R TUCK + SWAP OVER U> R> SWAP - ;
: DNEGATE ( d1 -- d2 ) INVERT SWAP INVERT SWAP 1. D+ ;
: D- ( d1 d2 -- d3 ) DNEGATE D+ ;
: D0= ( xd -- flag ) OR 0= ;
: D0< ( d -- flag ) NIP 0< ;
: D= ( xd1 xd2 -- flag ) ROT = >R = R> AND ;
: DU< ( ud1 ud2 -- flag ) ROT 2DUP = IF 2DROP U< ELSE U> NIP NIP THEN ;
: D< ( d1 d2 -- flag ) ROT 2DUP = IF 2DROP U< ELSE > NIP NIP THEN ;
: DMAX ( d1 d2 -- d3 ) 2OVER 2OVER D< IF 2SWAP THEN 2DROP ;
: DMIN ( d1 d2 -- d3 ) 2OVER 2OVER D< 0= IF 2SWAP THEN 2DROP ;
: DABS ( d -- ud ) DUP 0< IF DNEGATE THEN ;
: D2* ( xd1 -- xd2 ) 2DUP D+ ;
: D2/ ( xd1 -- xd2 ) DUP 1 AND >R 2/ SWAP 1 RSHIFT R> IF $8000 OR THEN SWAP ;
: D>S ( d -- n ) DROP ;
: M+ ( d1 n -- d2 ) S>D D+ ;
\ M*/ through a product of three cells, floored as the rest of this Forth divides.
: M*/ ( d1 n1 +n2 -- d2 )
  >R 2DUP XOR >R ABS >R DABS R>
  TUCK UM* >R >R UM* 0 R> R> D+
  R> R> SWAP >R DUP >R UM/MOD R> SWAP >R UM/MOD R>
  R> 0< IF ROT IF DNEGATE -1. D+ ELSE DNEGATE THEN ELSE ROT DROP THEN ;
: D. ( d -- ) TUCK DABS <# #S ROT SIGN #> TYPE SPACE ;
: D.R ( d n -- ) >R TUCK DABS <# #S ROT SIGN #> R> OVER - SPACES TYPE ;
: 2ROT ( x1 x2 x3 x4 x5 x6 -- x3 x4 x5 x6 x1 x2 ) 2>R 2SWAP 2R> 2SWAP ;
\ TO takes a DOES> word whose does-part is 2@ as a 2VALUE.
: 2CONSTANT ( x1 x2 "name" -- ) CREATE , , DOES> 2@ ;
: 2VALUE ( x1 x2 "name" -- ) CREATE , , DOES> 2@ ;
: 2VARIABLE ( "name" -- ) CREATE 0 , 0 , ;
: 2LITERAL ( x1 x2 -- ) SWAP POSTPONE LITERAL POSTPONE LITERAL ; IMMEDIATE
[THEN]
