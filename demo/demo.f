\ demo.f: en el terminal, escriba  INCLUDE demo.f
." Cargando demo.f ..." CR
INCLUDE util.f
: CUADRADO DUP * ;
7 CUADRADO .
INCLUDE datos.f
." demo.f cargado. Pruebe: 12 TRIPLE .  o  32768 3 UPLOAD" CR
