\ datos.f: deja tres bytes en la RAM de la placa para subirlos como imagen
65 32768 C!  66 32769 C!  67 32770 C!
." Tres bytes en $8000: 32768 3 UPLOAD los sube como imagen" CR
