// The checks of a browser test: each printed as "ok: ..." or "FAILED: ...",
// the failures counted for the exit status.
'use strict';

let failures = 0;

function check(ok, what) {
    console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
    if (!ok) failures++;
    return ok;
}

// 1 when a check failed, 0 otherwise.
function checksStatus() { return failures ? 1 : 0; }

module.exports = {check, checksStatus};
