// Saving a file from the page: a blob handed to the browser as a download.

// Offers `blob` for download as `name`, through a link in `document`.
export function download(document, name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
