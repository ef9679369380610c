# cmake -DLOUDNESS=tw_loudness -DLAME=lame -DIN=raw.wav -DOUT=out.mp3 -DWORK=prefix
#       -DMEASURE=integrated|momentary -DTARGET=LUFS -DCEILING=dBTP [-DLIMIT=ON]
#       -DBITRATE=kbps -P encode_sound.cmake
# Sets a sound's loudness and encodes it to MP3. The encoder lowers the level a
# little (some 0.45 dB for lame 3.100): a first encoding is decoded again, and
# the second makes up for what the first lost, so that the shipped file, as it
# is played, has the loudness asked for.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE error)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${error}")
  endif()
endfunction()

set(limit)
if(LIMIT)
  set(limit --limit)
endif()
set(encode ${LAME} --quiet -m m -b ${BITRATE})
run(${LOUDNESS} normalise ${MEASURE} ${TARGET} ${CEILING} ${limit} ${IN} ${WORK}.first.wav)
run(${encode} ${WORK}.first.wav ${WORK}.first.mp3)
run(${LAME} --quiet --decode ${WORK}.first.mp3 ${WORK}.decoded.wav)
run(${LOUDNESS} normalise ${MEASURE} ${TARGET} ${CEILING} ${limit} --encoded ${WORK}.first.wav ${WORK}.decoded.wav
    ${IN} ${WORK}.wav)
run(${encode} ${WORK}.wav ${OUT})
