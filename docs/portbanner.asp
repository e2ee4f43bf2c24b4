<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>banner</title>
<style>
  html, body { margin: 0; height: 100%; }
  body { display: flex; align-items: center; justify-content: center; gap: 18px;
         background: linear-gradient(90deg, #1d4e89, #3c8dbc); color: #fff;
         font: 600 20px "DejaVu Sans", sans-serif; }
  small { font-weight: 400; opacity: .85; font-size: 14px; }
</style></head>
<body>ipblocks <small>a local banner page, served from 127.0.0.1</small></body></html>
