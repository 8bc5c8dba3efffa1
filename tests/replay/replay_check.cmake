# Plays the replays the drill scenarios' own recorder wrote (the last_replay field of their dumps): each reaches its
# claimed score and time; its score edited, or an input edited so the run ends elsewhere, is refused.
#   cmake -DFIRELINE=<binary> -DDUMPS=<folder> -DGUN=<slug> -P replay_check.cmake
# play(<file> <exit code> <what stderr must say> <what went in>): the replay ends as expected, else the test fails.
function(play file code says what)
  execute_process(COMMAND "${FIRELINE}" --headless --scenario "${file}" RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  if(NOT rc EQUAL ${code} OR NOT err MATCHES "${says}")
    message(FATAL_ERROR "${GUN}: ${what} was not refused as it should be (exit ${rc}): ${err}")
  endif()
endfunction()

foreach(drill IN ITEMS ready reload bursts stoppage)
  set(dump "${DUMPS}/drills_${GUN}_${drill}.json")
  if(NOT EXISTS "${dump}")
    message(FATAL_ERROR "no dump ${dump}: the scenario drills_${GUN} runs first")
  endif()
  file(READ "${dump}" text)
  string(JSON replay GET "${text}" classState range_drills.last_replay)
  set(file "${DUMPS}/replay_${GUN}_${drill}.txt")
  file(WRITE "${file}" "${replay}")
  execute_process(COMMAND "${FIRELINE}" --headless --scenario "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "as claimed")
    message(FATAL_ERROR "${GUN} ${drill}: the replay did not reach its result (exit ${rc}): ${err}")
  endif()

  # The score edited: refused, naming both.
  string(REGEX REPLACE "result score=(-?[0-9]+)" "result score=9999" edited "${replay}")
  file(WRITE "${file}.score" "${edited}")
  play("${file}.score" 1 "claims result score=9999.*edited" "${drill}: an edited score")

  # An input edited: the last wait before the trigger is pulled runs 40 steps longer, after "go" in
  # every drill, so the run ends elsewhere.
  string(REGEX MATCHALL "\nframes [0-9]+\nkeydown space\n" waits "${replay}")
  list(LENGTH waits n)
  if(n EQUAL 0)
    message(FATAL_ERROR "${GUN} ${drill}: no trigger pull in the replay to edit")
  endif()
  list(GET waits -1 wait)
  string(REGEX MATCH "frames ([0-9]+)\nkeydown (space)" _ "${wait}")
  math(EXPR longer "${CMAKE_MATCH_1} + 40")
  string(FIND "${replay}" "${wait}" at REVERSE)
  string(LENGTH "${wait}" len)
  string(SUBSTRING "${replay}" 0 ${at} head)
  math(EXPR tail_at "${at} + ${len}")
  string(SUBSTRING "${replay}" ${tail_at} -1 tail)
  set(edited "${head}\nframes ${longer}\nkeydown ${CMAKE_MATCH_2}\n${tail}")
  file(WRITE "${file}.input" "${edited}")
  play("${file}.input" 1 "(the run reaches|did not finish).*edited" "${drill}: an edited input")
endforeach()
# The last replay, damaged other ways: each refused with exit code 2 and a message that says why.
foreach(case IN ITEMS "version=1 |version=99 |made by replay version 99; this game plays version 1"
                      "content=|content=0|made with other game content"
                      "\nframes |\npref slider float 1\nframes |'pref' is not allowed in a replay"
                      "\nframes |\nscreenshot shot.png\nframes |'screenshot' is not allowed in a replay"
                      "\nframes |\npress InitMenuMain/btn_back\nframes |a replay points at screen points"
                      "\nresult |\nframes 999999\nresult |a replay runs at most")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 from)
  list(GET parts 1 to)
  list(GET parts 2 says)
  string(FIND "${replay}" "${from}" at)
  string(LENGTH "${from}" len)
  string(SUBSTRING "${replay}" 0 ${at} head)
  math(EXPR tail_at "${at} + ${len}")
  string(SUBSTRING "${replay}" ${tail_at} -1 tail)
  file(WRITE "${file}.damaged" "${head}${to}${tail}")
  play("${file}.damaged" 2 "${says}" "a replay damaged as '${to}'")
endforeach()
message(STATUS "${GUN}: four replays reach their claims; edited scores and inputs are refused")
