# s51's command file for the ORBITA 535: code 0x8000-0xFFFF is the external RAM, so
# a program the monitor stores there runs; the UART takes every byte from the line
# as soon as the program has read the one before, and holds the rest on the line.
memory create addressdecoder rom 0x8000 0xffff xram_chip 0x8000
expression uart0_check_often=1
expression uart0_flowctrl=1
