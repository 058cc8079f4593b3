\ contador.f: cuenta en la linea, un numero por segundo por el reloj de la placa
\ (MS cuenta con el temporizador 0); una tecla dice cuantas han llegado y Q termina:
\ contador.bin escrito en el Forth de la placa. En el terminal:  INCLUDE contador.f
\ y  CONTADOR
DECIMAL
VARIABLE TECLAS
: TECLA ( -- fin? )
   KEY  1 TECLAS +!  ." teclas: " TECLAS @ 0 U.R CR
   DUP [CHAR] Q = SWAP [CHAR] q = OR ;
: CONTADOR ( -- )
   0 TECLAS !  0
   BEGIN
     DUP 0 U.R CR  1+  1000 MS
     FALSE BEGIN KEY? WHILE TECLA OR REPEAT
   UNTIL DROP ;
." Contador de ORBITA 535: CONTADOR (una tecla: cuantas van; Q termina)" CR
