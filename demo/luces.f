\ luces.f: la luz que corre por las ocho lineas del puerto 1 y vuelve, dibujada en la
\ linea a su paso: luces.bin escrito en el Forth de la placa (SFR! y MS, que no tiene
\ el eForth de orbita-board sin --cpu). En el terminal:  INCLUDE luces.f  y  LUCES
\ Una tecla la para.
DECIMAL
: MUESTRA ( luces -- )
   DUP INVERT P1 SFR!                 \ los LED lucen con la linea baja
   13 EMIT
   8 0 DO DUP 128 I RSHIFT AND IF [CHAR] * ELSE [CHAR] . THEN EMIT LOOP
   DROP 120 MS ;
: LUCES ( -- )
   BEGIN
     7 0 DO 1 I LSHIFT MUESTRA LOOP   \ de P1.0 a P1.7
     7 0 DO 128 I RSHIFT MUESTRA LOOP \ y de vuelta
   KEY? UNTIL
   KEY DROP  255 P1 SFR!  CR ;
." Luces de ORBITA 535 en el puerto 1: LUCES (una tecla la para)" CR
