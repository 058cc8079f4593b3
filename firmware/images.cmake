# cmake -DOUT=dir -P images.cmake: the ROM image, rom.ihx, from the monitor and the
# ROM's Forth, after checking that each keeps to its place: the monitor below 0x0100,
# the Forth from 0x0100 to 0x7FFF, each RAM image within the 32767 bytes of a load.

# The data records of an Intel HEX file; fails if one lies outside [low, high).
function(records file low high result)
  file(READ ${file} text)
  string(REGEX MATCHALL ":[0-9A-Fa-f]+" lines "${text}")
  set(kept)
  foreach(line IN LISTS lines)
    string(SUBSTRING ${line} 7 2 type)
    if(NOT type STREQUAL "00")
      continue()
    endif()
    string(SUBSTRING ${line} 1 2 count)
    string(SUBSTRING ${line} 3 4 address)
    math(EXPR first "0x${address}")
    math(EXPR last "0x${address} + 0x${count}")
    if(first LESS low OR last GREATER high)
      message(FATAL_ERROR "${file}: ${line} lies outside its place")
    endif()
    list(APPEND kept ${line})
  endforeach()
  set(${result} ${kept} PARENT_SCOPE)
endfunction()

records(${OUT}/monitor.ihx 0 256 monitor)
records(${OUT}/forth-rom/forth.ihx 256 32768 forth)
list(JOIN monitor "\n" a)
list(JOIN forth "\n" b)
file(WRITE ${OUT}/rom.ihx "${a}\n${b}\n:00000001FF\n")

foreach(image eforth contador luces)
  file(SIZE ${OUT}/${image}.bin size)
  if(size GREATER 32767)
    message(FATAL_ERROR "${image}.bin is ${size} bytes: a load takes 32767 at most")
  endif()
endforeach()
