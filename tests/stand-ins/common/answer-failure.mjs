// Answers 500 with the error's text when `serve` threw before answering; otherwise drops the
// connection, since the status line has already gone.
export function answerFailure(res, error) {
  if (!res.headersSent) {
    res.writeHead(500, { 'Content-Type': 'text/plain' });
    res.end(String(error?.stack ?? error));
  } else {
    res.destroy();
  }
}
